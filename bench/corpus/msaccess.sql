SELECT l_returnflag, l_linestatus, Sum(l_quantity) AS sum_qty, Sum(l_extendedprice * (1 - l_discount) * (1 + l_tax)) AS sum_charge, Avg(l_discount) AS avg_disc, Count(*) AS count_order
FROM lineitem
WHERE l_shipdate <= DateAdd('d', -90, #1998-12-01#)
GROUP BY l_returnflag, l_linestatus
ORDER BY l_returnflag, l_linestatus
;
SELECT TOP 100 s.s_acctbal, s.s_name, n.n_name, p.p_partkey FROM part AS p, supplier AS s, partsupp AS ps, nation AS n WHERE p.p_partkey = ps.ps_partkey AND s.s_suppkey = ps.ps_suppkey AND p.p_type LIKE '*BRASS' AND ps.ps_supplycost = (SELECT Min(ps_supplycost) FROM partsupp WHERE p.p_partkey = ps_partkey) ORDER BY s.s_acctbal DESC, n.n_name
;
SELECT o.o_orderpriority, Count(*) AS order_count FROM [Sales Orders] AS o WHERE o.o_orderdate >= #1993-07-01# AND EXISTS (SELECT * FROM lineitem AS l WHERE l.l_orderkey = o.o_orderkey AND l.l_commitdate < l.l_receiptdate) GROUP BY o.o_orderpriority ORDER BY o.o_orderpriority
;
SELECT c.c_custkey, c.c_name, Sum(l.l_extendedprice * (1 - l.l_discount)) AS revenue, n.n_name
FROM ((customer AS c
INNER JOIN orders AS o ON c.c_custkey = o.o_custkey)
INNER JOIN lineitem AS l ON l.l_orderkey = o.o_orderkey)
LEFT OUTER JOIN nation AS n ON c.c_nationkey = n.n_nationkey
WHERE o.o_orderdate >= CDate('1993-10-01') AND l.l_returnflag = 'R'
GROUP BY c.c_custkey, c.c_name, n.n_name
HAVING Sum(l.l_extendedprice) > 1000
ORDER BY 3 DESC
;
SELECT DISTINCTROW Customers.CompanyName, Orders.OrderDate, [Order Details].UnitPrice * [Order Details].Quantity AS Total
FROM (Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID) INNER JOIN [Order Details] ON Orders.OrderID = [Order Details].OrderID
WHERE Orders.OrderDate BETWEEN #1997-01-01# AND #1997-12-31# AND Customers.Country IN ('Germany', 'France', 'UK')
ORDER BY Orders.OrderDate DESC
;
SELECT TOP 10 PERCENT ProductName, UnitPrice FROM Products ORDER BY UnitPrice DESC
;
SELECT Employees.LastName & ', ' & Employees.FirstName AS FullName, IIf(IsNull(Employees.Region), '-', Employees.Region) AS Region, Format(Employees.HireDate, 'yyyy') AS HireYear
FROM Employees WHERE Employees.Title LIKE 'Sales*' AND NOT Employees.ReportsTo IS NULL
;
SELECT Orders.ShipCountry, Count(Orders.OrderID) AS Orders, Sum(Orders.Freight) AS Freight, Avg(Orders.Freight) AS AvgFreight
FROM Orders GROUP BY Orders.ShipCountry HAVING Count(Orders.OrderID) > 5 ORDER BY 2 DESC
;
SELECT CategoryName, ProductName FROM Categories LEFT JOIN Products ON Categories.CategoryID = Products.CategoryID
UNION ALL
SELECT 'None', ProductName FROM Products WHERE CategoryID IS NULL
;
SELECT Forms!Orders!CustomerID AS Cust, [Start Date], :[End Date], ?, @p1 FROM Orders WHERE OrderDate > [Start Date]
;
SELECT q.ShipCity, q.Total FROM (SELECT ShipCity, Sum(Freight) AS Total FROM Orders GROUP BY ShipCity) AS q WHERE q.Total > 100
;
SELECT Left$(ProductName, 3) AS Prefix, Mid(ProductName, 2, 4) AS Middle, UCase(ProductName) AS [Upper], Len(ProductName) AS Length, Val('12') + 1 AS Num
FROM Products WHERE ProductID MOD 2 = 0 AND UnitPrice \ 10 > 1 AND UnitsInStock ^ 2 < 10000
;
SELECT * INTO [Backup Orders] FROM Orders WHERE OrderDate < DateSerial(1997, 1, 1)
;
SELECT a.ID, b.ID FROM a INNER JOIN (b LEFT JOIN c ON b.x = c.x) ON a.y = b.y WHERE a.Flag = Yes OR b.Flag = False
;
SELECT DISTINCT ShipRegion FROM Orders WHERE ShipRegion NOT IN (SELECT Region FROM Employees WHERE Region IS NOT NULL) ORDER BY ShipRegion
;
SELECT Count(DISTINCT x) AS n, StDev(UnitPrice) AS s, First(ProductName) AS f, Last(ProductName) AS l FROM Products
;
SELECT Year(OrderDate) AS Y, Month(OrderDate) AS M, Count(*) AS N FROM Orders WHERE OrderDate >= Now() - 365 GROUP BY Year(OrderDate), Month(OrderDate)
;
SELECT ID FROM t1 WHERE ID = {guid {0A1B2C3D-0000-0000-0000-000000000001}} OR Code = 0x1F OR Amount = 1.5e3
;
