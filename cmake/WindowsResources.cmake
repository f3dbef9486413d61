# The resources every Windows program of the project carries (app/ProgramResources.rc): the icon,
# the application manifest and the version record.
#   vorel_add_windows_resources(TARGET RC_FILE)
#
# The .ico holds a picture for each size: 16, 24 and 32 pixels drawn pixel by pixel, keeping their
# 16-colour palette (the 32 x 32 one is the program's own icon), the larger ones rendered from the
# scalable design. The drawn ones keep their transparency too ("None" in the XPMs): with it, the
# .ico's AND mask marks those pixels, and their colour is black, as Windows draws them through the
# mask; without it, they would show as black squares.
find_program(VOREL_IMAGEMAGICK NAMES convert magick REQUIRED)
find_program(VOREL_RSVG_CONVERT rsvg-convert REQUIRED)
set(VOREL_RESOURCE_DIR ${PROJECT_BINARY_DIR}/resources)
set(VOREL_ICON ${VOREL_RESOURCE_DIR}/vorel.ico)

set(icon_source ${PROJECT_SOURCE_DIR}/app/icons)
set(icon_drawn ${icon_source}/vorel-16.xpm ${icon_source}/vorel-24.xpm ${icon_source}/vorel.xpm)
set(icon_images)
foreach(xpm IN LISTS icon_drawn)
  list(APPEND icon_images "(" ${xpm} -type PaletteAlpha ")")
endforeach()
set(icon_rendered)
foreach(size 48 64 128 256)
  set(png ${VOREL_RESOURCE_DIR}/vorel-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VOREL_RESOURCE_DIR}
    COMMAND ${VOREL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_source}/vorel.svg
    DEPENDS ${icon_source}/vorel.svg
    COMMENT "Rendering the ${size} x ${size} icon" VERBATIM)
  list(APPEND icon_rendered ${png})
endforeach()
add_custom_command(OUTPUT ${VOREL_ICON}
  COMMAND ${VOREL_IMAGEMAGICK} ${icon_images} ${icon_rendered} ICO:${VOREL_ICON}
  DEPENDS ${icon_drawn} ${icon_rendered}
  COMMENT "Making vorel.ico" VERBATIM)
add_custom_target(vorel-windows-icon DEPENDS ${VOREL_ICON})

function(vorel_add_windows_resources target rc)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${VOREL_ICON};${PROJECT_SOURCE_DIR}/app/vorel.manifest;${PROJECT_SOURCE_DIR}/app/ProgramResources.rc")
  add_dependencies(${target} vorel-windows-icon)
  target_link_libraries(${target} PRIVATE vorel_version)
  # windres looks for the files the .rc names in its include folders too.
  target_include_directories(${target} PRIVATE ${VOREL_RESOURCE_DIR} ${PROJECT_SOURCE_DIR})
endfunction()
