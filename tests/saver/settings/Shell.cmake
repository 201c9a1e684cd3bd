# The settings dialog's window, toolbar and Options page, the colour chooser and the
# picture-loading message.
vantrel_add_test(tst_settings_rules SOURCES tst_settings_rules.cpp LIBS vantrel_settings)
vantrel_add_test(tst_colourchooser SOURCES tst_colourchooser.cpp LIBS vantrel_settings)
vantrel_add_test(tst_frmConfig SOURCES tst_frmConfig.cpp DialogFixture.h LIBS vantrel_settings)
vantrel_add_test(tst_frmConfig_x11 X11 SOURCES tst_frmConfig_x11.cpp DialogFixture.h
    LIBS vantrel_settings vantrel_windows vantrel_storage_widgets)

# The real program in its settings mode, driven from outside as a user would.
vantrel_add_test(tst_settings_program X11 SOURCES tst_settings_program.cpp
    LIBS vantrel_platform vantrel_storage)
target_compile_definitions(tst_settings_program PRIVATE VANTREL3_PATH="$<TARGET_FILE:vantrel3>")
add_dependencies(tst_settings_program vantrel3)
