# The Pictures page: the picture play list, the albums and the preview. The list logic lives in
# plain functions and models; the page is the thin widget over them.
add_library(vantrel_pictures_page STATIC
    AlbumFileModel.cpp AlbumFileModel.h
    PicturesArt.cpp PicturesArt.h
    PicturesPage.cpp PicturesPage.h
    PicturesWidgets.cpp PicturesWidgets.h
    PlayListModel.cpp PlayListModel.h
    PlayLists.cpp PlayLists.h
)
target_include_directories(vantrel_pictures_page PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantrel_pictures_page PUBLIC vantrel_settings_base vantrel_display)
