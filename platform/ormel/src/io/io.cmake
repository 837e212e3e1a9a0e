# The framework's XML reader and writer and its log spans, part of the ormel
# library.
target_sources(ormel PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Customizers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SerializationOutput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlSerializer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../log/Span.cpp)
target_link_libraries(ormel PRIVATE pugixml::pugixml)
