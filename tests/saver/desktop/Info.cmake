vantrel_add_test(tst_webpages SOURCES tst_webpages.cpp RecordingHandler.h LIBS vantrel_info)
