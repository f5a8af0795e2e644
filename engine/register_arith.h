// Register arithmetic: STO op target makes target = target op X and leaves
// X alone; RCL op target makes X = X op target and leaves the register
// alone. op is ÷ (10), × (20), yˣ (21), − (30) or + (40); target is a
// storage register R0-R9 (digit in Calculator::parVal) or n, i, PV, PMT, FV
// (codes 11-15, fields of Calculator::Fin read and written as plain numbers:
// i is in percent, so STO × i with i = 5, X = 2 makes i = 10).
//
// Every form runs EndOfEditing exactly once, never lifts or drops the stack,
// never touches LAST X or the undo list, prints at most one tape row (only
// on success, never a typed-number row) and leaves LastFn empty. The forms
// that can fail write their error title before they test, so the title
// stays after a success.
#pragma once

namespace Calculator {

void Key4410();
void Key441011();
void Key441012();
void Key441013();
void Key441014();
void Key441015();
void Key4420();
void Key442011();
void Key442012();
void Key442013();
void Key442014();
void Key442015();
void Key4421();
void Key442111();
void Key442112();
void Key442113();
void Key442114();
void Key442115();
void Key4430();
void Key443011();
void Key443012();
void Key443013();
void Key443014();
void Key443015();
void Key4440();
void Key444011();
void Key444012();
void Key444013();
void Key444014();
void Key444015();

void Key4510();
void Key451011();
void Key451012();
void Key451013();
void Key451014();
void Key451015();
void Key4520();
void Key452011();
void Key452012();
void Key452013();
void Key452014();
void Key452015();
void Key4521();
void Key452111();
void Key452112();
void Key452113();
void Key452114();
void Key452115();
void Key4530();
void Key453011();
void Key453012();
void Key453013();
void Key453014();
void Key453015();
void Key4540();
void Key454011();
void Key454012();
void Key454013();
void Key454014();
void Key454015();

} // namespace Calculator
