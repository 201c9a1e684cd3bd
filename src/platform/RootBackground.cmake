# The root window's background picture, for a bare X server without a desktop of its own.
include_guard(GLOBAL)

find_package(Qt6 REQUIRED COMPONENTS Gui)
target_sources(vantrel_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/RootBackground.h)
target_link_libraries(vantrel_platform PUBLIC Qt6::Gui)
if(VANTREL_X11)
    target_sources(vantrel_platform PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/X11RootBackground.cpp
        ${CMAKE_CURRENT_LIST_DIR}/X11RootBackground.h)
else()
    target_sources(vantrel_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/NoRootBackground.cpp)
endif()
