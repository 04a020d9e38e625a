# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(quendal_add_subfolders)
    file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# A QtTest executable registered with CTest. Windows run headless.
# quendal_add_test(NAME name SOURCES ... LIBS ...)
function(quendal_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENDAL_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
        TIMEOUT 600)
endfunction()

# A plug-in: a shared library loaded by the client from the folder "dll" beside the
# program, carrying the entry block and its own copy of the static libraries.
# quendal_add_plugin(NAME Backslip FORM TBackslipForm LIBS ... [SOURCES ...] [OUTPUT_DIRECTORY dir])
# makes dll/Backslip.so, the file that the client's module table calls "Backslip.dll".
# FORM names the window class (declared in FORM.h) that the entry block makes for the
# client; the entry's source is generated, so a plug-in costs no file of its own for it.
# Plug-ins of the program's own dll folder are registered in the global property
# QUENDAL_PLUGINS, from which the client's module test opens every one, and installed
# into the folder "dll" beside the installed client.
function(quendal_add_plugin)
    cmake_parse_arguments(P "" "NAME;FORM;OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
    if(P_FORM)
        set(entry ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}Entry.cpp)
        file(CONFIGURE OUTPUT ${entry} CONTENT [=[
#include "PluginEntry.h"
#include "@P_FORM@.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new @P_FORM@(*ModuleConnection(), ModuleOperatorCode());
}
]=] @ONLY)
        list(APPEND P_SOURCES ${entry})
    endif()
    set(P_INSTALLED OFF)
    if(NOT P_OUTPUT_DIRECTORY)
        set(P_OUTPUT_DIRECTORY ${QUENDAL_PLUGIN_DIR})
        set_property(GLOBAL APPEND PROPERTY QUENDAL_PLUGINS ${P_NAME})
        set(P_INSTALLED ON)
    endif()
    add_library(${P_NAME} MODULE ${P_SOURCES})
    target_link_libraries(${P_NAME} PRIVATE quendal_plugin_entry ${P_LIBS})
    set_target_properties(${P_NAME} PROPERTIES
        PREFIX ""
        SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
    # Everything but the two exports stays inside the file.
    target_link_options(${P_NAME} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    if(P_INSTALLED)
        install(TARGETS ${P_NAME} LIBRARY DESTINATION ${QUENDAL_INSTALL_DIR}/dll)
    endif()
endfunction()
