# Shared helpers: every library is one folder under src/, every test suite one folder under
# tests/. Sources are collected from the folder tree so new files need no CMake edits.

set(TAVRIMOOR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Files compiled on their own in a batched build: each has a file-local name (a helper, a
# constant, a fixture) that a neighbour in its batch defines too (DbLinkWatch: the kernel's
# tcp_info, which the C library's header defines shorter).
set(TAVRIMOOR_OWN_UNIT_SOURCES
    src/foundation/cmdline/KVCLManager.cpp
    src/foundation/lists/KVStringTable.cpp
    src/foundation/lists/KorvaneNVPList.cpp
    src/foundation/settings/WinDirs.cpp
    src/output/spreadsheet/NativeExcelExport.cpp
    src/output/spreadsheet/XlsWorkbook.cpp
    src/output/spreadsheet/XlsxSheetPatcher.cpp
    src/platform/db/DbLinkWatch.cpp
    src/platform/db/mysql/MysqlSession.cpp
    tests/app/ProgramScriptRunTest.cpp
    tests/connections/ConnManagerKeepAwakeTest.cpp
    tests/connections/ConnManagerOdbcTest.cpp
    tests/connections/LoginWindowTest.cpp
    tests/editoraids/SqlEditorTest.cpp
    tests/output/printing/PageOptionsTest.cpp
    tests/output/printing/PreviewFormTest.cpp
    tests/output/spreadsheet/XlsxNewWorkbookTest.cpp
    tests/querytab/BindVarTest.cpp
    tests/querytab/ScriptDispatchTest.cpp
    tests/querytab/TabExportLiveDbTest.cpp
    tests/querytab/TabFormTest.cpp
    tests/resultgrid/CellViewWindowTest.cpp
    tests/resultgrid/GridScrollTest.cpp
    tests/shell/MainActionsTourTest.cpp
    tests/shell/MainFormFavouritesTest.cpp
    tests/shell/MainFormFindTest.cpp)
function(tavrimoor_own_units)
    foreach(f IN LISTS TAVRIMOOR_OWN_UNIT_SOURCES)
        set_source_files_properties(${PROJECT_SOURCE_DIR}/${f}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()

# tavrimoor_library(<folder> [DEPS <targets>...])
# Creates the library target "tavrimoor_<folder>" from every source below src/<folder>.
function(tavrimoor_library folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    set(target tavrimoor_${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    set(has_code FALSE)
    foreach(s IN LISTS sources)
        if(s MATCHES "\\.(cpp|c)$")
            set(has_code TRUE)
        endif()
    endforeach()
    if(has_code)
        add_library(${target} STATIC ${sources})
        tavrimoor_own_units()
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        target_compile_options(${target} PRIVATE ${TAVRIMOOR_WARNINGS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
    add_library(Tavrimoor::${folder} ALIAS ${target})
endfunction()

# tavrimoor_test_suite(<folder> [DEPS <targets>...])
# One test executable "test_<folder>" from every source below tests/<folder>; each test runs
# as its own CTest case, offscreen, with a private registry folder (see tests/support).
function(tavrimoor_test_suite folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    if(NOT sources)
        return()
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    tavrimoor_own_units()
    target_link_libraries(${target} PRIVATE tavrimoor_test_support ${ARG_DEPS}
        GTest::gtest GTest::gmock Qt6::Test)
    target_compile_options(${target} PRIVATE ${TAVRIMOOR_WARNINGS})
    target_compile_definitions(${target} PRIVATE
        TAVRIMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TAVRIMOOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        # The folder as a label, so a check can run one folder's suites (ctest -L).
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${folder} TIMEOUT 300)
endfunction()

# tavrimoor_locale_tests(<folder> <gtest filter>)
# Runs the tests of test_<folder> that the filter names once more under a comma-decimal locale
# and a time zone other than UTC, where numbers and dates pass through (scripts/install-deps.sh
# makes the locale). Their CTest names start with "de_DE." and they carry the label "locale".
function(tavrimoor_locale_tests folder filter)
    gtest_discover_tests(test_${folder}
        TEST_PREFIX "de_DE."
        TEST_FILTER "${filter}"
        DISCOVERY_TIMEOUT 60
        # One variable a property: a list value would be split on its way to the tests.
        # (The test executables go offscreen by themselves.)
        PROPERTIES ENVIRONMENT "LC_ALL=de_DE.UTF-8"
                   ENVIRONMENT_MODIFICATION "TZ=set:Europe/Berlin"
                   LABELS locale TIMEOUT 300)
endfunction()
