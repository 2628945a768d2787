// Gives the test executable a translation unit until its first tests land; delete it then.
