# kestrin_add_bundle(<target> INFO <file>): gives a program its bundle, the resource directory that
# platform::Bundle finds from the executable: <target>.resources beside the executable in the build
# tree, share/kestrin-previews/<target> when installed. The bundle description <file> (Info.json,
# with @PROJECT_VERSION@ filled in) goes into it, with the font configuration that the program
# falls back on (platform/text/fonts.conf), and the program is installed with it. Other
# resources join the same directory: see kestrin_add_catalogs() in KestrinCatalogs.cmake.
include_guard(GLOBAL)

function(kestrin_add_bundle target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "INFO" "")
    if(NOT arg_INFO)
        message(FATAL_ERROR "kestrin_add_bundle(${target}): INFO <file> is missing")
    endif()
    set(description ${CMAKE_CURRENT_BINARY_DIR}/${target}-Info.json)
    configure_file(${arg_INFO} ${description} @ONLY)
    set(resources "$<TARGET_FILE_DIR:${target}>/${target}.resources")
    file(GENERATE OUTPUT "${resources}/Info.json" INPUT ${description})
    set(fonts ${PROJECT_SOURCE_DIR}/platform/text/fonts.conf)
    file(GENERATE OUTPUT "${resources}/fonts.conf" INPUT ${fonts})

    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${description} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrin-previews/${target}
            RENAME Info.json)
    install(FILES ${fonts} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrin-previews/${target})
endfunction()
