# The charting library (ECharts 3.8.0) and its "macarons" theme, compiled into the app's resources from
# the npm install of package.json (scripts/setup.sh). They are never copied into the repository.
# In the program: ":/chart/echarts.min.js" and ":/chart/macarons.js".
set(SHANGQUE_ECHARTS_DIR ${PROJECT_SOURCE_DIR}/node_modules/echarts)
set(SHANGQUE_ECHARTS_FILES ${SHANGQUE_ECHARTS_DIR}/dist/echarts.min.js ${SHANGQUE_ECHARTS_DIR}/theme/macarons.js)
foreach(file ${SHANGQUE_ECHARTS_FILES} ${SHANGQUE_ECHARTS_DIR}/package.json)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The charting library is missing: ${file} not found.\n"
      "Run scripts/setup.sh (it installs ECharts from package.json with npm ci) and configure again.")
  endif()
endforeach()
file(READ ${SHANGQUE_ECHARTS_DIR}/package.json SHANGQUE_ECHARTS_PACKAGE)
string(JSON SHANGQUE_ECHARTS_VERSION GET "${SHANGQUE_ECHARTS_PACKAGE}" version)
if(NOT SHANGQUE_ECHARTS_VERSION STREQUAL "3.8.0")
  message(FATAL_ERROR "node_modules holds ECharts ${SHANGQUE_ECHARTS_VERSION}, the program needs 3.8.0.\n"
    "Run npm ci (scripts/setup.sh) to install the version of package-lock.json.")
endif()
set_source_files_properties(${SHANGQUE_ECHARTS_DIR}/dist/echarts.min.js PROPERTIES QT_RESOURCE_ALIAS echarts.min.js)
set_source_files_properties(${SHANGQUE_ECHARTS_DIR}/theme/macarons.js PROPERTIES QT_RESOURCE_ALIAS macarons.js)
qt_add_resources(shangque_app shangque_chart_library PREFIX /chart FILES ${SHANGQUE_ECHARTS_FILES})
