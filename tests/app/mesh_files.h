// The test suite's own readers of the mesh files the program writes (STL, OBJ, glB), back in
// drawing units and axes, and the check that a file holds exactly the drawing's faces.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/formats/faces.h"

namespace testing_mesh {

struct FileTriangle {
    point c[3];                  // corners, drawing units and axes
    point n[3] = {};             // each corner's normal, as the file gives it
    bool hasNormals = false;
};

struct FileMesh {
    std::vector<FileTriangle> triangles;
    std::string unit;                // as the file states it
    std::vector<std::string> nodes;  // glB: the node names
    std::set<std::string> materials; // glB: the material names
};

// Each false with why; origin: the drawing point the file holds as 0,0,0.
bool readStl(const std::string& path, FileMesh& m, std::string& why, point origin = {0, 0, 0});
bool readObj(const std::string& path, FileMesh& m, std::string& why);
bool readGlb(const std::string& path, FileMesh& m, std::string& why);

// Google Test expectations: every triangle has area and lies in one of the faces with the
// face's winding and normal; the faces are covered whole (their areas); the volumes agree.
// tol is in drawing units.
void expectSameSurface(const FileMesh& m, const std::vector<app::Face>& faces, double tol);

// Signed volume by the triangles, about a reference point.
double volumeOf(const FileMesh& m, const point& about);
// The same by the faces (Newell's normals), independent of any triangulation.
double volumeOf(const std::vector<app::Face>& faces, const point& about);

}  // namespace testing_mesh
