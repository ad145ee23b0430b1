# kestrin_add_bundle(<target> INFO <file>): gives a program its bundle, the resource directory that
# platform::Bundle finds from the executable: <target>.resources beside the executable in the build
# tree, share/kestrin-previews/<target> when installed. The bundle description <file> (Info.json,
# with @PROJECT_VERSION@ filled in) goes into it, with the program's own font configuration
# (platform/text/fonts.conf), and the program is installed with it. Other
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

# kestrin_describe_program(<target> <description>): compiles into the program what the extension
# main routine takes from its bundle description, the Info.json file <description>, so that it
# starts without reading or parsing a file.
function(kestrin_describe_program target description)
    file(READ ${description} json)
    string(JSON extensionPoint GET "${json}" NSExtension NSExtensionPointIdentifier)
    string(JSON principalClass GET "${json}" NSExtension NSExtensionPrincipalClass)
    string(JSON version GET "${json}" CFBundleShortVersionString)
    string(JSON rootFile ERROR_VARIABLE noRootFile
           GET "${json}" NSExtension NSExtensionAttributes KestrinPackageRootFile)
    set(KESTRIN_PROGRAM ${target})
    set(KESTRIN_EXTENSION_POINT ${extensionPoint})
    set(KESTRIN_PRINCIPAL_CLASS ${principalClass})
    set(KESTRIN_VERSION ${version})
    if(noRootFile)
        set(KESTRIN_PACKAGE_ROOT_FILE "std::nullopt")
    else()
        set(KESTRIN_PACKAGE_ROOT_FILE "R\"kestrin(${rootFile})kestrin\"")
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}-Description.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/ProgramDescription.cpp.in ${source} @ONLY)
    target_sources(${target} PRIVATE ${source})
endfunction()

# kestrin_add_extension(<program> <library> <source>...): an extension program. Its principal class
# lives in <library>, built from the sources, which the tests reach too; the program adds the class
# list (ProgramClasses.cpp), takes its entry point from the platform and is bundled with the
# folder's Info.json.in, which is also compiled in.
function(kestrin_add_extension program library)
    add_library(${library} STATIC ${ARGN})
    target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${library} PUBLIC model platform-hosting)

    add_executable(${program} ProgramClasses.cpp)
    target_link_libraries(${program} PRIVATE platform-modules ${library} extension-main)
    set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
    kestrin_add_bundle(${program} INFO ${CMAKE_CURRENT_SOURCE_DIR}/Info.json.in)
    kestrin_describe_program(${program} ${CMAKE_CURRENT_BINARY_DIR}/${program}-Info.json)
endfunction()
