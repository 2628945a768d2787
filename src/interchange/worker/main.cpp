// The mesh import worker's process entry; the program starts it for each mesh file it imports.
#include "interchange/MeshImport.h"

int main(int argc, char** argv) {
  return interchange::RunMeshImportWorker(argc, argv);
}
