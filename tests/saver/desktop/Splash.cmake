vantrel_add_test(tst_splash SOURCES tst_splash.cpp LIBS vantrel_splash)
