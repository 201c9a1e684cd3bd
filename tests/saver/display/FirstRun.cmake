vantrel_add_test(tst_firstrun SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_firstrun.cpp
                 LIBS vantrel_firstrun)
