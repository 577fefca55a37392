# norva_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#                [EMBEDDED_DATABASE] [GMOCK])
#
# One GoogleTest program, registered with CTest as one test: all its cases run in one process,
# so Qt starts once per program and a suite's shared fixture is built once (SetUpTestSuite).
# Programs that work on the embedded ERP database (EMBEDDED_DATABASE) get the main of
# tests/support, which registers its driver as a host would; the others GoogleTest's own.
# GMOCK links GoogleMock for programs that use it. Every program compiles with the precompiled
# Qt and GoogleTest headers of norva_test_pch (tests/support).
function(norva_add_test name)
    cmake_parse_arguments(ARG "EMBEDDED_DATABASE;GMOCK" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_EMBEDDED_DATABASE)
        target_link_libraries(${name} PRIVATE norva_test_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    if(ARG_GMOCK)
        target_link_libraries(${name} PRIVATE GTest::gmock)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    norva_use_test_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# norva_use_test_pch(<target>): the precompiled headers of the test programs, for a program
# that is not a test (the picture programs beside the tests). The target links
# norva_test_pch_interface, so that it compiles with the flags the headers were made with.
function(norva_use_test_pch target)
    target_link_libraries(${target} PRIVATE norva_test_pch_interface)
    if(NORVA_TEST_PCH)
        target_precompile_headers(${target} REUSE_FROM norva_test_pch)
    endif()
endfunction()

# The folder of the tests' private PostgreSQL server (tests/odbc/postgres-server.sh).
set(NORVA_TEST_POSTGRES_DIR ${PROJECT_BINARY_DIR}/tests/odbc/postgres)

# norva_requires_postgres(<test>): the test runs on the tests' PostgreSQL server. It runs after
# postgres_start and before postgres_stop (CTest's fixture "postgres", tests/odbc) and finds
# the server's folder, with connection.txt and credentials.txt, in the environment variable
# NORVA_TEST_POSTGRES. Such tests never run at the same time (ctest -j): one of them may stop and
# start the server. Call it in the folder that adds the test.
function(norva_requires_postgres test)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED postgres)
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK postgres_server)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                 "NORVA_TEST_POSTGRES=${NORVA_TEST_POSTGRES_DIR}")
    set_property(TEST ${test} APPEND PROPERTY LABELS postgres)
endfunction()
