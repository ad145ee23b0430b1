# kestrin_add_catalogs(<target>): gives a program the compiled string tables of po/ in its bundle,
# <target>.resources/<localization>.lproj/Localizable.mo beside the executable in the build tree
# and share/kestrin-previews/<target>/ when installed, where platform::Bundle looks for them.
# Needs add_subdirectory(po) first.
include_guard(GLOBAL)

function(kestrin_add_catalogs target)
    get_property(catalogDir GLOBAL PROPERTY KESTRIN_CATALOG_DIR)
    get_property(localizations GLOBAL PROPERTY KESTRIN_LOCALIZATIONS)
    if(NOT catalogDir)
        message(FATAL_ERROR "kestrin_add_catalogs(${target}): add_subdirectory(po) must come first")
    endif()

    set(resources "$<TARGET_FILE_DIR:${target}>/${target}.resources")
    set(commands)
    foreach(localization IN LISTS localizations)
        set(table ${localization}.lproj/Localizable.mo)
        list(APPEND commands
            COMMAND ${CMAKE_COMMAND} -E make_directory "${resources}/${localization}.lproj"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${catalogDir}/${table}" "${resources}/${table}")
    endforeach()
    add_custom_target(${target}-catalogs ${commands}
        COMMENT "Copying the string tables into ${target}.resources"
        VERBATIM)
    add_dependencies(${target}-catalogs kestrin-catalogs)
    add_dependencies(${target} ${target}-catalogs)

    install(DIRECTORY "${catalogDir}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/kestrin-previews/${target}")
endfunction()
