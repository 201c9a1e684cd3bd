# The saver window, its slide show and band, the sound rotation and the splash.
vantrel_add_test(tst_slideshow SOURCES tst_slideshow.cpp LIBS vantrel_saver)
vantrel_add_test(tst_saverwindow SOURCES tst_saverwindow.cpp SaverFixture.h LIBS vantrel_saver)
target_include_directories(tst_saverwindow PRIVATE ${PROJECT_SOURCE_DIR}/tests/saver/sound)
