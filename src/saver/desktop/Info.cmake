# Help, web pages and documents, and the About box.
add_library(vantrel_info STATIC
    DesktopHandler.cpp DesktopHandler.h
    EmberArt.cpp EmberArt.h
    Help.cpp Help.h
    WebPages.cpp WebPages.h
    frmAbout.cpp frmAbout.h
)
target_include_directories(vantrel_info PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantrel_info PUBLIC vantrel_storage vantrel_splash vantrel_display Qt6::Widgets)
# A build tree has no installed help page; it falls back on the one in the sources.
target_compile_definitions(vantrel_info PRIVATE
    VANTREL_HELP_SOURCE_DIR="${PROJECT_SOURCE_DIR}/docs/help")
install(FILES ${PROJECT_SOURCE_DIR}/docs/help/vantrel.html DESTINATION share/vantrel)
