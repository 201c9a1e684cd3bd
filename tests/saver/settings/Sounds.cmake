# The Sound Files page: its list logic without a window, and the page itself.
vantrel_add_test(tst_sound_play_lists
    SOURCES tst_SoundPlayLists.cpp SoundTestFiles.h
    LIBS vantrel_sounds_page)
vantrel_add_test(tst_sounds_page
    SOURCES tst_SoundsPage.cpp SoundTestFiles.h ${CMAKE_CURRENT_LIST_DIR}/../sound/RecordingSoundDevice.h
    LIBS vantrel_sounds_page)
foreach(test tst_sound_play_lists tst_sounds_page)
    target_include_directories(${test} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../sound)
endforeach()
