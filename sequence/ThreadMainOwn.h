// Included inside the class body of TThreadMain (sequence/ThreadMain.h): the members only one
// program's cycle has. The primary program's are declared with the shared ones; the variant
// program's copy of this file declares its refreshes. No include guard on purpose.
