// Not in the variant build: its new-lot dialog has no device recipe, lot traveller or tape label.
