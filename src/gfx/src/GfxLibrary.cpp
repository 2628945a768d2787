// Gives the library a translation unit until its first sources land; delete it then.
