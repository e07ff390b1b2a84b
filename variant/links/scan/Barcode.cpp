// The variant's reel barcode dialog is its own window, made with the lot start's (still a shell
// in the variant program): the primary's dialog, which reads the reel changer's and the tape
// label's settings, is not part of this build.
