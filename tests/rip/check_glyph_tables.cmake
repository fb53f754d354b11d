# Remakes the raster face from the console fonts and compares it with the committed one.
execute_process(COMMAND ${GENERATOR} ${FONTS} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make_glyph_tables failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from the console fonts: remake it with make_glyph_tables")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${NOTICE} ${COMMITTED_NOTICE}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${COMMITTED_NOTICE} differs from console-data's notice")
endif()
