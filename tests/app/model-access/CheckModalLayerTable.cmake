# The registry of modal layers is complete by construction. Compiles the table source whole, which
# must pass, then with the first, a middle and the last layer's entry left out, each of which must
# fail on the registry's check and nothing else.
# Takes COMPILER, SOURCE and the source tree's ROOT.
set(flags -std=c++20 -fsyntax-only -fno-diagnostics-color "-I${ROOT}")
execute_process(COMMAND "${COMPILER}" ${flags} "${SOURCE}" RESULT_VARIABLE result OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The complete table does not compile:\n${output}")
endif()
foreach(leftOut 0 5 "modalLayerCount - 1")
  execute_process(COMMAND "${COMPILER}" ${flags} "-DLEFT_OUT=${leftOut}" "${SOURCE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "A table without the entry of layer ${leftOut} compiles")
  endif()
  if(NOT output MATCHES "a modal layer has no entry")
    message(FATAL_ERROR "Leaving out layer ${leftOut} fails for another reason:\n${output}")
  endif()
endforeach()
