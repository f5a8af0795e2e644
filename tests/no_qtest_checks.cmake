# Fails when a GoogleTest source (tests/<subsystem>/*_test.cpp) uses one of
# QtTest's checks: outside a QtTest run a failing QVERIFY, QCOMPARE or QTRY_*
# only returns from the test body and prints nothing, so the test passes
# without its check. Wait with ASSERT_TRUE(QTest::qWaitFor(...)) instead.
# The QtTest binaries (*_qtest.cpp) use them as they are meant to be used.
file(GLOB_RECURSE sources ${TESTS_DIR}/*_test.cpp)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "(^|[^A-Za-z_])Q(TRY_[A-Z_]+|VERIFY[A-Z0-9_]*|COMPARE|FAIL|SKIP|EXPECT_FAIL|FETCH)\\(")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${TESTS_DIR} ${source})
    string(STRIP "${line}" line)
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "QtTest checks in GoogleTest sources pass when they fail:\n${found}")
endif()
