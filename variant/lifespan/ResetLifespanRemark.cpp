// The variant has no lifespan-counter window or its dialogs: its manual mode edits the counters.
