# The Debian packages are made by dpkg-buildpackage from debian/ (`make package`); what CMake
# adds here concerns the test of them, E2ePackageHoldsTheInstalledFiles (tests/e2e).
if(BUILD_TESTING AND TARGET pelmora)
    add_subdirectory(cmake/package-test)
endif()
