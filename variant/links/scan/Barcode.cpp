// The variant's reel setup dialog is its own window beside the lot start (ui/lot/Barcode.*): the
// primary's dialog, which reads the reel changer's and the tape label's settings, is not part of
// this build.
