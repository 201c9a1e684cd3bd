# The Pictures page: its list logic alone, the page driven as a user would (offscreen), and a
# drop through a real X server.
vantrel_add_test(settings_play_lists SOURCES tst_PlayLists.cpp LIBS vantrel_pictures_page)
vantrel_add_test(settings_pictures_page SOURCES tst_PicturesPage.cpp PicturesFixture.h
    LIBS vantrel_pictures_page)
vantrel_add_test(settings_pictures_drop_x11 X11 SOURCES tst_PicturesDropX11.cpp PicturesFixture.h
    LIBS vantrel_pictures_page)
# A real drag with the mouse, from another program's window into the running settings dialog.
vantrel_add_test(settings_drag_from_window_x11 X11 SOURCES tst_DragFromWindowX11.cpp
    LIBS vantrel_platform Qt6::Widgets)
target_compile_definitions(settings_drag_from_window_x11 PRIVATE
    VANTREL3_PATH="$<TARGET_FILE:vantrel3>")
add_dependencies(settings_drag_from_window_x11 vantrel3)
