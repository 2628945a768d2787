Promise.reject(new Error("x")); new FinalizationRegistry(() => {}).register({}, 1); new WeakRef({});
