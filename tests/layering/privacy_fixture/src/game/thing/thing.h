/*
 * Declares a class with underscored names in its public, protected and private parts alike, where
 * _kept is reached through kept and SetKept.
 */
#pragma once
#include <string>

class Thing {
public:
    explicit Thing(int v) : _kept(v), _name("x") {}
    int kept() const { return _kept; }
    void SetKept(int v) { _kept = v; }
    float _speed = 1.0f;
    void _Step();
    std::string label;

    struct Inner {
        int _depth = 0;
    };

protected:
    int _forSubclasses = 0;

private:
    int _kept;
    std::string _name;
};

struct Record {
    int value = 0;
    enum class Kind { A, B };
};
