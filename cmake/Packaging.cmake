# What the packages carry beyond the programs. The Debian packages are made by debian/ from the
# install rules: the components vorel-convert and vorel-converter are its two packages, and
# Debian's tools add the copyright and changelogs to each. The component doc below is for an
# install from a build (`cmake --install`), which gets them only from here.

if(WIN32)
  # The portable zip's text about the two programs; tools/package.sh packs it beside them.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
                 ${PROJECT_BINARY_DIR}/README.txt @ONLY)
  return()
endif()

include(GNUInstallDirs)
set(VOREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vorel-converter)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${VOREL_DOC_DIR} COMPONENT doc)

# The changelog compressed as Debian keeps them, with no name or time stamp in the gzip header.
find_program(VOREL_GZIP gzip REQUIRED)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${VOREL_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(vorel-changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${VOREL_DOC_DIR} COMPONENT doc)
