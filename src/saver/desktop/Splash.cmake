# The start-up splash and the product's pictures.
add_library(vantrel_splash STATIC
    frmSplash.cpp frmSplash.h
    ProductArt.cpp ProductArt.h
)
target_include_directories(vantrel_splash PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantrel_splash PUBLIC vantrel_storage Qt6::Widgets)
