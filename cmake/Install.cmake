# The installable package: the repository library with the platform layers its public headers
# name, their public headers, and a package configuration so that an outside project can say
#   find_package(varnock_repository CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE varnock::repository)
include(CMakePackageConfigHelpers)

set(VARNOCK_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/varnock_repository)

get_property(_installed GLOBAL PROPERTY VARNOCK_INSTALLED_TARGETS)
install(TARGETS ${_installed}
    EXPORT varnock_repositoryTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
get_property(_include_dirs GLOBAL PROPERTY VARNOCK_INSTALLED_INCLUDE_DIRS)
foreach(_dir ${_include_dirs})
    install(DIRECTORY ${_dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endforeach()

install(EXPORT varnock_repositoryTargets
    NAMESPACE varnock::
    DESTINATION ${VARNOCK_CMAKE_INSTALL_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/varnock_repositoryConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/varnock_repositoryConfig.cmake
    INSTALL_DESTINATION ${VARNOCK_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/varnock_repositoryConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/varnock_repositoryConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/varnock_repositoryConfigVersion.cmake
    DESTINATION ${VARNOCK_CMAKE_INSTALL_DIR})
