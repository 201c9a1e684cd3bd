vantrel_add_test(tst_webpages SOURCES tst_webpages.cpp RecordingHandler.h LIBS vantrel_info)
vantrel_add_test(tst_about SOURCES tst_about.cpp RecordingHandler.h LIBS vantrel_info)
