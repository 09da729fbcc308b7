;;; tessary.el --- jump to tessary's findings from M-x compile  -*- lexical-binding: t -*-

;; Load it from your init file, then run M-x compile with
;;   tessary --format=gnu --color=never --quiet FILE-OR-FOLDER
;; and step through the findings with M-g n.  (Emacs's own `gnu' entry reads
;; the same lines; this one also marks warnings and notes as such.)

(require 'compile)

(add-to-list 'compilation-error-regexp-alist-alist
             '(tessary
               "^\\([^:\n]+\\):\\([0-9]+\\):\\([0-9]+\\): \\(?:\\(error\\)\\|\\(warning\\)\\|\\(note\\)\\): "
               1 2 3 (5 . 6)))
(add-to-list 'compilation-error-regexp-alist 'tessary)

(provide 'tessary)
;;; tessary.el ends here
