# What the packages carry beyond the programs, and the Debian package that CPack makes from the
# install rules (tools/package.sh builds it with CMAKE_INSTALL_PREFIX=/usr).

if(WIN32)
  # The portable zip's text about the two programs; tools/package.sh packs it beside them.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
                 ${PROJECT_BINARY_DIR}/README.txt @ONLY)
  return()
endif()

include(GNUInstallDirs)
set(VOREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vorel-converter)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${VOREL_DOC_DIR})

# Debian wants the changelog compressed, with no name or time stamp in the gzip header.
find_program(VOREL_GZIP gzip REQUIRED)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${VOREL_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(vorel-changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${VOREL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorel-converter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorel converter developers <developers@vorel-converter.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert a text memory dump into a raw byte image")
# The extended description as Debian shows it: lines of at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Vorel converter ${VOREL_PRODUCT_VERSION_TEXT} turns a text memory dump into the raw byte image\n\
it describes. Each line of the dump holds sixteen bytes as hex pairs at\n\
fixed columns; a line beginning with STE stands for 256 zero bytes.\n\
\n\
This package holds the desktop program vorel-converter (Qt 6), which asks\n\
for the dump and the image's name in file dialogs, and the command-line\n\
companion vorel-convert for scripts.")
set(CPACK_STRIP_FILES ON)
# Directories as Debian makes them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Manual pages compressed in the package, as Debian wants them (the install rules place them
# plain).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressManPages.cmake)

include(CPack)
