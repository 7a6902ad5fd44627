# The nineteen factory presets, in the order of the shipped list. They are the
# output of tools/make-factory-presets (the source of their values): change the
# table there and run it again rather than editing these files.
list(APPEND KESTREL_RESOURCE_FILES
    "${CMAKE_CURRENT_LIST_DIR}/Bass Classic Compression.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Bass Deep And Coloured.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Bass Smooooth Attack.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Bass Thicker.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Bass Vintage Tone.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Default.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Drum Overheads Kiss.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Drum Overheads Vintage.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Drum Rooms Huuuuge.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Guitar Juice.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Guitar Pinned.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Kick Saturated.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Kick Snappy.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Parallel Goodness.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Snare Over The Top.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Snare Smack.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Vox Perfect Compression.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Vox Pop And Smooth.bren"
    "${CMAKE_CURRENT_LIST_DIR}/Vox Rock Drive.bren")
