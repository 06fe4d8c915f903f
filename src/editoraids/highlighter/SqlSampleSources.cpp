/*
 * Returns a small built-in script for the requested dialect, one that uses tokens the scanner
 * treats specially there. A switch picks a list of lines, and one join at the end turns the list
 * into text. Nothing is kept between calls, so the result depends on the dialect alone.
 */
#include "SqlSampleSources.h"

#include <QStringList>

// Short scripts that show each dialect's highlighting (options preview).
QString SqlSampleSource(TSQLDialect dialect)
{
    // Stays empty unless a case below fills it, and joining an empty list gives an empty string.
    QStringList lines;
    switch (dialect) {
    case sqlStandard:
    case sqlPostgres:
        lines = {"-- ANSI SQL sample source", "SELECT *", "  FROM employees",
                 " WHERE salary > 50000", "   AND last_name = 'Smith';"};
        break;
    case sqlInterbase6:
        lines = {"/* Interbase sample source */",
                 "SET TERM !! ;",
                 "CREATE PROCEDURE HelloWorld(P_MSG VARCHAR(80)) AS",
                 "BEGIN",
                 "  EXIT;",
                 "END !!",
                 "SET TERM ; !!"};
        break;
    case sqlMSSQL7:
    case sqlMSSQL2K:
        // Both SQL Server dialects share this script; only its first line depends on which of the
        // two was asked for.
        lines = {dialect == sqlMSSQL7 ? "/* SQL Server 7 example source */"
                                      : "/* SQL Server2000 example source */",
                 "SET QUOTED_IDENTIFIER ON",
                 "GO",
                 "SET ANSI_NULLS ON",
                 "GO",
                 "CREATE PROCEDURE AddCustomer @Name VARCHAR(50), @City VARCHAR(50)",
                 "AS",
                 "  INSERT INTO Customers (Name, City) VALUES (@Name, @City)",
                 "  SELECT SCOPE_IDENTITY() AS NewID",
                 "GO"};
        break;
    case sqlMySQL:
        lines = {"/* MySQL sample source*/",
                 "SET @counter = 1;",
                 "CREATE TABLE /*!32312 IF NOT EXISTS*/ orders (",
                 "  id INT NOT NULL AUTO_INCREMENT,",
                 "  placed DATETIME,",
                 "  PRIMARY KEY (id),",
                 "  KEY placed_idx (placed)",
                 ");",
                 "SELECT DATE_ADD(placed, INTERVAL 1 DAY) FROM orders;",
                 "# end of sample"};
        break;
    case sqlOracle:
        lines = {"PROMPT Oracle sample source",
                 "DECLARE",
                 "  v_count NUMBER := 0;",
                 "BEGIN",
                 "  -- count the employees",
                 "  SELECT COUNT(*) INTO v_count FROM employees;",
                 "  DBMS_OUTPUT.PUT_LINE('Employees: ' || v_count);",
                 "EXCEPTION",
                 "  WHEN NO_DATA_FOUND THEN",
                 "    NULL;",
                 "END;",
                 "/"};
        break;
    case sqlSybase:
        lines = {"/* SyBase example source */", "declare @name varchar(30)",
                 "select @name = upper(substring('sybase', 1, 3))",
                 "select @name, char_length(@name)", "go"};
        break;
    case sqlIngres:
        lines = {"/* Ingres example source */", "DELETE FROM emp e",
                 " WHERE EXISTS (SELECT * FROM dept d",
                 "                WHERE d.dno = e.dno AND d.closed = 'Y');"};
        break;
    // No script for this dialect, so callers have to accept an empty result.
    case sqlNexus:
        break;
    }
    // The separator goes between lines only: the five-line ANSI script gets four CR LF pairs and
    // no break at its end.
    return lines.join(QStringLiteral("\r\n"));
}
