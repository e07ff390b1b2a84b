// Left out of the variant build: the primary's new-lot form keeps the lot-information group and
// the machine identity in the settings object, which the variant's settings do not have; the
// variant starts its lots through its own lot-start window.
