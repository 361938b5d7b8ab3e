#pragma once

#include <QWidget>

#include <memory>

namespace corvanta {

// The confirmation dialogs and the password-free setup dialog in the states that differ, side by side.
std::unique_ptr<QWidget> buildDialogsGallery();
// Gives the first dialog of the page the keyboard, so that its default button shows its focus ring.
void focusFirstDialog(QWidget& page);

// The removal, put-back, delete, turn-off, offer and Homebrew result cards, side by side.
std::unique_ptr<QWidget> buildCardsGallery();
// The Trash confirmation for the long-named application with all its findings selected, a removal result
// with a failed item under that name, and the offer cards naming it.
std::unique_ptr<QWidget> buildLongNameDialogsGallery();
// The Reset confirmation, a removal result, a put-back result and an offer for a Hebrew and an Arabic name.
std::unique_ptr<QWidget> buildRightToLeftDialogsGallery();

}  // namespace corvanta
