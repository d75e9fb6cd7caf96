# Sanitizer builds: -DLUMETRA_SANITIZE=thread (ThreadSanitizer) or
# -DLUMETRA_SANITIZE=address (AddressSanitizer with UndefinedBehaviorSanitizer).
# The flags go into the global compiler and linker flags, so everything built
# here is instrumented: our sources, the framework's modules, the generated
# glue and the tests. Sanitizer and debug builds also check the lock order.
set(LUMETRA_SANITIZE "" CACHE STRING "Sanitizer build: thread, address or empty")
set_property(CACHE LUMETRA_SANITIZE PROPERTY STRINGS "" thread address)

if(LUMETRA_SANITIZE STREQUAL "thread")
    set(LUMETRA_SANITIZER_FLAGS "-fsanitize=thread")
    # Boost.Asio's handler queue uses standalone fences, which ThreadSanitizer
    # does not model; the compiler's note on them is about the library's headers.
    set(LUMETRA_SANITIZER_COMPILE_FLAGS "-Wno-tsan")
elseif(LUMETRA_SANITIZE STREQUAL "address")
    # An undefined-behaviour report stops the test instead of scrolling past.
    set(LUMETRA_SANITIZER_FLAGS "-fsanitize=address,undefined -fno-sanitize-recover=undefined")
elseif(NOT LUMETRA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "LUMETRA_SANITIZE must be thread, address or empty, not '${LUMETRA_SANITIZE}'")
endif()

if(LUMETRA_SANITIZER_FLAGS)
    # -O1 keeps the instrumented suite quick while stacks stay readable.
    string(APPEND CMAKE_C_FLAGS " ${LUMETRA_SANITIZER_FLAGS} -fno-omit-frame-pointer")
    string(APPEND CMAKE_CXX_FLAGS " ${LUMETRA_SANITIZER_FLAGS} ${LUMETRA_SANITIZER_COMPILE_FLAGS} -fno-omit-frame-pointer")
    foreach(config DEBUG RELWITHDEBINFO RELEASE MINSIZEREL)
        set(CMAKE_C_FLAGS_${config} "-O1 -g")
        set(CMAKE_CXX_FLAGS_${config} "-O1 -g")
    endforeach()
    string(APPEND CMAKE_EXE_LINKER_FLAGS " ${LUMETRA_SANITIZER_FLAGS}")
    string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${LUMETRA_SANITIZER_FLAGS}")
endif()

if(LUMETRA_SANITIZER_FLAGS OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_definitions(LUMETRA_LOCK_RANK_CHECK=1)
endif()
