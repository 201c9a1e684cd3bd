# The play list the saver makes for itself when it finds none.
add_library(vantrel_firstrun STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FirstRunBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirstRunBuilder.h
)
target_include_directories(vantrel_firstrun PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vantrel_firstrun PUBLIC vantrel_storage vantrel_desktop Qt6::Gui)
