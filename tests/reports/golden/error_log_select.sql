SELECT ErrorLog.ErrorNo, Error.Category, Error.Description, SUM(Duration) * 86400 AS DownTime, COUNT(*) AS Frequency FROM ErrorLog, Error 
WHERE ErrorLog.ErrorNo = Error.ErrorNo 
AND Ignored = :Ignored 
AND (StartTime >= :FromDateTime AND StartTime < :ToDateTime) 
AND (ErrorType = 1 OR ErrorType = 0) 
AND Error.Category = :Category
AND ColletNo = :ColletNo
GROUP BY ErrorLog.ErrorNo, Error.Category, Error.Description 
ORDER BY Frequency DESC 
