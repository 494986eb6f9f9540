// SPDX-License-Identifier: GPL-3.0-or-later
// Report head. The charset line is kept as designed; the byte-order mark that precedes
// the lines in the file tells readers the real encoding. Several lines end in a blank on
// purpose: the head is written byte for byte.
#include "windows/HTMLHeader.h"

namespace {
const char* const Lines[] = {
    R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">)",
    R"(<html>)",
    R"(  <head>)",
    R"(  <meta http-equiv="content-type" content="text/html; charset=iso-8859-1">)",
    R"(  <title>Report</title>)",
    R"(  <style type="text/css">)",
    R"(  <!--)",
    R"()",
    R"(    body {)",
    R"(    margin:25px;)",
    R"(    overflow:auto;)",
    R"(    })",
    R"()",
    R"(    body, td {)",
    R"(    background:#FFFFFF;)",
    R"(    color:#000000;)",
    R"(    font-family:"Tahoma","Arial", "Verdana";)",
    R"(    font-size:11px;)",
    R"(    font-style:normal;)",
    R"(    font-weight:normal;)",
    R"(    text-decoration:none;)",
    R"(    })",
    R"()",
    R"(    td {)",
    R"(    border:1px solid #606060;)",
    R"(    padding:5px;)",
    R"(    })",
    R"()",
    R"(    td.FileGroup{ )",
    R"(    background:#C0C0C0; )",
    R"(    border:1px solid #606060; )",
    R"(    color:#000000;)",
    R"(    font-weight:bold; )",
    R"(    })",
    R"()",
    R"(    td.ProtectedGroup {)",
    R"(    background:#FFBEB9;)",
    R"(    border:1px solid #606060; )",
    R"(    color:#000000;)",
    R"(    font-weight:bold; )",
    R"(    })",
    R"()",
    R"(    td.EmptyGroup{ )",
    R"(    background:#FFFFFF; )",
    R"(    border:0px; )",
    R"(    color:#000000;)",
    R"(    font-weight:bold; )",
    R"(    })",
    R"()",
    R"(    td.File{ )",
    R"(    background:#FFFFFF; )",
    R"(    border:1px solid #606060; )",
    R"(    color:#000000;)",
    R"(    font-weight:normal; )",
    R"(    })",
    R"()",
    R"(    td.FileHeader {)",
    R"(    font-weight:bold;)",
    R"(    })",
    R"()",
    R"(    table.tb{)",
    R"(    border-collapse:collapse;)",
    R"(    width:100%;)",
    R"(    })",
    R"(  -->)",
    R"(  </style>)",
    R"(</head><body>)",
};
}  // namespace

QStringList DesignedHTMLHeader() {
  QStringList lines;
  for (const char* line : Lines)
    lines << QString::fromLatin1(line);
  return lines;
}
