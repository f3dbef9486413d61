# The manual pages are dated with the newest entry of packaging/changelog, its first line
# ("Vorel converter 2.01 (version 2.1.0.0), 2026-12-14"): a date typed into the pages goes stale
# with the next entry, and the day of the build would make each build differ. A change to the
# changelog configures the build again.
set(VOREL_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VOREL_CHANGELOG})
file(STRINGS ${VOREL_CHANGELOG} vorel_newest_entry LIMIT_COUNT 1)
if(NOT vorel_newest_entry MATCHES ", ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  message(FATAL_ERROR "packaging/changelog: the first line ends in no date: ${vorel_newest_entry}")
endif()
set(VOREL_MANUAL_DATE ${CMAKE_MATCH_1})

# The page dated into the build folder, beside its program, and installed from there.
function(vorel_install_manual page component)
  configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page} DESTINATION share/man/man1
          COMPONENT ${component})
endfunction()
