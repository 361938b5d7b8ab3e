# Only the model changes the model. Compiles the view-shaped source once and passes only when every
# function of it that writes the model's state, or reaches a service that changes something, fails
# for want of access (or on a read-only service) and nothing else fails.
# Takes COMPILER, SOURCE, the model's INCLUDES and the compiler's IMPLICIT_INCLUDES ("|"-separated);
# the implicit ones are left out, as the build does: naming /usr/include again breaks the C++ headers.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" implicit "${IMPLICIT_INCLUDES}")
list(REMOVE_DUPLICATES includes)
if(implicit)
  list(REMOVE_ITEM includes ${implicit})
endif()
set(flags -std=c++20 -fsyntax-only -fno-diagnostics-color)
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
execute_process(COMMAND "${COMPILER}" ${flags} "${SOURCE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(result EQUAL 0)
  message(FATAL_ERROR "A view can write the model's state: the view-shaped source compiles")
endif()
string(REGEX MATCHALL "[^\n]*: error: [^\n]*" errors "${output}")
foreach(error IN LISTS errors)
  if(NOT error MATCHES "is private|within this context|discards qualifiers")
    message(FATAL_ERROR "The view-shaped source fails for another reason than access:\n${output}")
  endif()
endforeach()
foreach(writer writePublishedWithSet writePublishedWithSetIfChanged writePublishedWithModify
               writeSharedPublished writePlainField writeTheHistoryRecords writeThroughTheEnvironment
               writeThroughAMover writeThroughTheHelperLifecycle writeThroughALoginItem writeThroughARemovalRunner)
  if(NOT output MATCHES "In function [^\n]*corvanta::${writer}\\(")
    message(FATAL_ERROR "${writer} compiles: a view could write the model's state this way\n${output}")
  endif()
endforeach()
if(output MATCHES "corvanta::readAndAsk\\(")
  message(FATAL_ERROR "Reading the model and calling its methods does not compile:\n${output}")
endif()
