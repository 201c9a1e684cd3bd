# The Sound Files page: the sound play list, the sound folders and the preview.
add_library(vantrel_sounds_page STATIC
    SoundFileListModel.cpp SoundFileListModel.h
    SoundPictures.cpp SoundPictures.h
    SoundPlayListModel.cpp SoundPlayListModel.h
    SoundPlayLists.cpp SoundPlayLists.h
    SoundPlayListView.cpp SoundPlayListView.h
    SoundTrash.cpp SoundTrash.h
    SoundsPage.cpp SoundsPage.h
)
target_include_directories(vantrel_sounds_page PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantrel_sounds_page PUBLIC vantrel_settings_base vantrel_sound Qt6::Widgets)
