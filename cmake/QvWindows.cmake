# The Windows build's runtime: where the DLLs and Qt plug-ins of the libraries' prefix are
# (scripts/deps-win.sh puts every DLL, the compiler's runtime included, into one bin folder),
# and the deployable folder of the program.

get_target_property(_qv_qt_core_dll Qt5::Core IMPORTED_LOCATION_RELEASE)
if(NOT _qv_qt_core_dll)
    get_target_property(_qv_qt_core_dll Qt5::Core LOCATION)
endif()
get_filename_component(QV_WIN_DLL_DIR "${_qv_qt_core_dll}" DIRECTORY)
get_filename_component(QV_WIN_PLUGIN_DIR "${QV_WIN_DLL_DIR}/../plugins" ABSOLUTE)
if(NOT EXISTS ${QV_WIN_PLUGIN_DIR}/platforms)
    message(FATAL_ERROR "Qt's Windows platform plug-ins are not in ${QV_WIN_PLUGIN_DIR}")
endif()

if(NOT QV_MINGW_TRIPLE)
    set(QV_MINGW_TRIPLE x86_64-w64-mingw32)
endif()
find_program(QV_WIN_OBJDUMP NAMES ${QV_MINGW_TRIPLE}-objdump REQUIRED)
find_program(QV_WIN_STRIP NAMES ${QV_MINGW_TRIPLE}-strip REQUIRED)

# qv_windows_deploy(FOLDER dir PROGRAMS target... [FONTS file...] [TRANSLATIONS file...]): a
# target "deploy", built by default, that fills dir with the programs, the DLLs they load
# (found by walking their import tables), the platform plug-ins, the fonts and Qt's
# catalogues (in translations/), all stripped. The folder runs as it is on a Windows machine.
function(qv_windows_deploy)
    cmake_parse_arguments(D "" "FOLDER" "PROGRAMS;FONTS;TRANSLATIONS" ${ARGN})
    set(programs)
    foreach(target ${D_PROGRAMS})
        list(APPEND programs $<TARGET_FILE:${target}>)
    endforeach()
    set(plugins ${QV_WIN_PLUGIN_DIR}/platforms/qwindows.dll
        ${QV_WIN_PLUGIN_DIR}/platforms/qoffscreen.dll)
    set(script ${PROJECT_SOURCE_DIR}/cmake/windows_deploy.sh)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/deploy.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${script} --folder ${D_FOLDER} --dlls ${QV_WIN_DLL_DIR}
            --objdump ${QV_WIN_OBJDUMP} --strip ${QV_WIN_STRIP}
            --programs ${programs} --platforms ${plugins} --fonts ${D_FONTS}
            --translations ${D_TRANSLATIONS}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${script} ${D_PROGRAMS} ${programs} ${plugins} ${D_FONTS} ${D_TRANSLATIONS}
        COMMENT "Deploying the Windows program into ${D_FOLDER}"
        VERBATIM)
    add_custom_target(deploy ALL DEPENDS ${stamp})
endfunction()
