# The settings dialog's window, toolbar and Options page, and the colour chooser.
add_library(vantrel_settings STATIC
    DialogServices.h
    OptionsPage.cpp OptionsPage.h
    PauseCheck.cpp PauseCheck.h
    ToolbarArt.cpp ToolbarArt.h
    Twips.h
    clsCommonDialog.cpp clsCommonDialog.h
    frmConfig.cpp frmConfig.h
)
target_include_directories(vantrel_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantrel_settings PUBLIC vantrel_settings_base vantrel_saver vantrel_splash
    Qt6::Widgets)
