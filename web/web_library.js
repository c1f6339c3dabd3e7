// What the decoder calls in JavaScript: the worker's progress handler,
// installed on the module as onDecodeProgress.
mergeInto(LibraryManager.library, {
  web_show_progress: function (rowsDone, height) {
    if (Module.onDecodeProgress) Module.onDecodeProgress(rowsDone, height);
  },
});
