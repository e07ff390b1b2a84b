// The variant writes no reel-scan info files, uploads nothing and keeps no upload history: its
// scanner window has none of the primary's reel-scan file members.
